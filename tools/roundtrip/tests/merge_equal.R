# The merged survey's .sav beside R's merge of the target's and the source's
# by ID, cell for cell: prints the size and the cells that differ, and fails
# when any does.
#   Rscript merge_equal.R target.sav source.sav merged.sav
suppressMessages(library(haven))
args <- commandArgs(trailingOnly = TRUE)
a <- read_sav(args[1])
b <- read_sav(args[2])
e <- read_sav(args[3])
m <- merge(a, b, by = "ID")
na <- ncol(a)
ia <- match("ID", names(a))
ib <- match("ID", names(b))
# The merged file holds the target's columns, then the source's with its own
# copy of ID; R's merge holds ID, then the target's others, then the source's.
stopifnot(ncol(e) == na + ncol(b), nrow(e) == nrow(m),
          identical(as.numeric(e[[na + ib]]), as.numeric(e[[ia]])))
e <- e[order(as.numeric(e[[ia]])), c(ia, setdiff(seq_len(na), ia), na + setdiff(seq_len(ncol(b)), ib))]
bad <- 0
for (j in seq_len(ncol(m))) {
  x <- as.vector(zap_labels(e[[j]]))
  y <- as.vector(zap_labels(m[[j]]))
  bad <- bad + sum(!((is.na(x) & is.na(y)) | (!is.na(x) & !is.na(y) & x == y)))
}
cat(sprintf("%d rows x %d columns, %d cells differ\n", nrow(m), ncol(m), bad))
quit(status = if (bad == 0) 0 else 1)
