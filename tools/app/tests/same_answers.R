# Whether two surveys hold the same answers, read by R through the stock
# sqlite3 shell (each response table whole, in id order): for every question
# of the second (by shortcut) outside loops, its answers in the first,
# interview by interview, every field of the question compared; closed
# answers by their responses' entry codes (the no-reply and other answers as
# such), numbers by value, dates as their texts to the minute. Prints the questions and cells compared, or the
# first difference and exits 1.
#   Rscript same_answers.R FIRST.qes SECOND.qes
args <- commandArgs(trailingOnly = TRUE)

# Rows of a query as a character matrix with its column names; NULL and the
# empty text both read as "" (neither is an answer).
query <- function(path, sql) {
  out <- tempfile()
  status <- system2("sqlite3", c("-readonly", "-ascii", "-header", shQuote(path), shQuote(sql)), stdout = out)
  if (status != 0) stop("sqlite3 could not read ", path)
  size <- file.size(out)
  text <- if (size > 0) readChar(out, size, useBytes = TRUE) else ""
  unlink(out)
  Encoding(text) <- "UTF-8"
  rows <- strsplit(text, "\x1e", fixed = TRUE)[[1]]
  names <- strsplit(rows[1], "\x1f", fixed = TRUE)[[1]]
  cells <- strsplit(gsub("\x1e", "\x1f", text, fixed = TRUE), "\x1f", fixed = TRUE)[[1]]
  m <- matrix(cells, ncol = length(names), byrow = TRUE)
  colnames(m) <- names
  m[-1, , drop = FALSE]
}

survey <- function(path) {
  every <- query(path, "SELECT CodeModalite, CodeSaisie, CodeQuestion, LibelleModalite FROM Modalite")
  questions <- query(path, paste("SELECT CodeQuestion, LibelleCourt, TypeQuestion, NroTableReponse,",
                                 "NroTableReponseBoucle FROM Questionnaire"))
  tables <- list()
  out <- list()
  for (i in seq_len(nrow(questions))) {
    code <- questions[i, "CodeQuestion"]
    table <- as.integer(questions[i, "NroTableReponse"])
    if (table <= 0 || as.integer(questions[i, "NroTableReponseBoucle"]) > 0) next  # a chapter or a loop
    key <- as.character(table)
    if (is.null(tables[[key]]))
      tables[[key]] <- query(path, sprintf('SELECT * FROM "NUV Reponse%d" ORDER BY Cle1', table))
    rows <- tables[[key]]
    if ("Cle2" %in% colnames(rows)) next  # a loop's table
    fields <- colnames(rows)[sub(";.*", "", colnames(rows)) == code & colnames(rows) != paste0(code, ";0")]
    kind <- as.integer(questions[i, "TypeQuestion"])
    # Response codes are the survey's own, so a question showing another's
    # responses finds them here.
    # A response without an entry code is written to files by its code.
    entry <- setNames(ifelse(every[, "CodeSaisie"] == "", every[, "CodeModalite"], every[, "CodeSaisie"]),
                      every[, "CodeModalite"])
    entry["-1"] <- "NR"
    own <- every[every[, "CodeQuestion"] == code, , drop = FALSE]
    entry[own[, "CodeModalite"]] <- ifelse(own[, "LibelleModalite"] == "Non-Réponse", "NR",
                                          ifelse(startsWith(own[, "LibelleModalite"], "Autre ("), "other",
                                                 entry[own[, "CodeModalite"]]))
    values <- rows[, fields, drop = FALSE]
    given <- values != "" & values != "-2" & values != "-2.0" & values != "-999999.99"
    # Each interview's answers in one canonical order: closed ones sorted,
    # others in their fields' order.
    r <- row(values)[given]
    field <- col(values)[given]
    v <- values[given]
    if (kind == 1) {
      named <- unname(entry[v])
      missing <- is.na(named)
      named[missing] <- ifelse(as.numeric(v[missing]) < 0, "other", v[missing])
      v <- named
      o <- order(r, v, method = "radix")
    } else {
      if (kind == 5) {
        v <- sprintf("%.6f", round(as.numeric(v), 6))
      } else if (kind == 3) {
        # A date as files write it, to the minute (a file made of the survey
        # brings it back as a text).
        minutes <- floor(as.numeric(v) * 1440 + 1e-6)
        v <- format(as.POSIXct((minutes - 25569 * 1440) * 60, origin = "1970-01-01", tz = "UTC"), "%d/%m/%Y %H:%M",
                    tz = "UTC")
      } else {
        number <- suppressWarnings(as.numeric(v))
        v <- ifelse(is.na(number), v, sprintf("%.10g", number))
      }
      o <- order(r, field, method = "radix")
    }
    out[[questions[i, "LibelleCourt"]]] <- list(rows = r[o], values = v[o], interviews = nrow(values))
  }
  out
}

first <- survey(args[1])
second <- survey(args[2])
compared <- character()
cells <- 0
for (name in sort(names(second))) {
  if (is.null(first[[name]])) next
  a <- first[[name]]
  b <- second[[name]]
  if (a$interviews != b$interviews) {
    cat(sprintf("%s: %d interviews against %d\n", name, a$interviews, b$interviews))
    quit(status = 1)
  }
  if (!identical(a$rows, b$rows) || !identical(a$values, b$values)) {
    n <- min(length(a$rows), length(b$rows))
    k <- which(a$rows[seq_len(n)] != b$rows[seq_len(n)] | a$values[seq_len(n)] != b$values[seq_len(n)])[1]
    if (is.na(k)) k <- n + 1
    at <- if (k <= length(a$rows)) a$rows[k] else b$rows[k]
    cat(sprintf("%s, interview %d: '%s' against '%s'\n", name, at, paste(a$values[a$rows == at], collapse = "|"),
                paste(b$values[b$rows == at], collapse = "|")))
    quit(status = 1)
  }
  compared <- c(compared, name)
  cells <- cells + length(b$values)
}
cat(paste(compared, collapse = " "), "\n")
cat(sprintf("%d questions, %d cells equal\n", length(compared), cells))
