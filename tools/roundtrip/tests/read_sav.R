# Reads a .sav with R's haven and prints one line per answer: case, variable
# name, value (labelled values by their label, numbers in ten significant
# digits, dates and times as YYYY-MM-DD HH:MM, texts whole; tab, new line and
# backslash escaped).
args <- commandArgs(trailingOnly = TRUE)
d <- haven::read_sav(args[1])
esc <- function(x) gsub("\r", "\\\\r", gsub("\n", "\\\\n", gsub("\t", "\\\\t", gsub("\\\\", "\\\\\\\\", x))))
out <- file(args[2], open = "w", encoding = "UTF-8")
for (name in names(d)) {
  x <- d[[name]]
  labels <- attr(x, "labels")
  if (inherits(x, "Date")) {
    v <- ifelse(is.na(x), NA, paste(format(x, "%Y-%m-%d"), "00:00"))
  } else if (inherits(x, "POSIXct")) {
    v <- ifelse(is.na(x), NA, format(x, "%Y-%m-%d %H:%M", tz = "UTC"))
  } else if (inherits(x, "hms") || inherits(x, "difftime")) {
    s <- as.numeric(x, units = "secs")
    v <- ifelse(is.na(s), NA, sprintf("1899-12-30 %02d:%02d", as.integer(s %/% 3600), as.integer(s %/% 60 %% 60)))
  } else if (is.character(x)) {
    v <- ifelse(x == "", NA, x)
  } else {
    v <- ifelse(is.na(x), NA, sprintf("%.10g", as.numeric(x)))
    if (!is.null(labels)) {
      named <- names(labels)[match(as.numeric(x), as.numeric(labels))]
      v <- ifelse(is.na(named), v, named)
    }
  }
  for (i in which(!is.na(v))) writeLines(paste(i, name, esc(v[i]), sep = "\t"), out, useBytes = TRUE)
}
close(out)
