# The weights of survey::rake over the constraints weighting_oracle.py reads
# (the same input, in the file named as argument, followed by the number of
# responses of each question), then two weighted tables of the raked
# design: Q2's responses, and Q1 by Q3 row after row.
#
# rake fits margins over the whole sample, so a margin within a population
# (interviews answering popr to popq) becomes a margin of its own variable:
# the population's answers as they are, everybody else in one "out" cell
# whose total is what the population's split leaves outside it. Interviews
# that weigh 0 whatever the fit (starting weight 0, no answer to a margin of
# their population, an answer whose target is 0) are left out of the design.
suppressPackageStartupMessages(library(survey))

tokens <- scan(commandArgs(trailingOnly = TRUE)[1], what = "", quiet = TRUE)
at <- 0
take <- function() {
  at <<- at + 1
  tokens[at]
}
n <- as.integer(take())
total <- as.numeric(take())
nq <- as.integer(take())
nc <- as.integer(take())
codes <- matrix(0L, n, nq)
w0 <- numeric(n)
for (i in seq_len(n)) {
  for (k in seq_len(nq)) codes[i, k] <- as.integer(take())
  w0[i] <- as.numeric(take())
}
margins <- vector("list", nc)
for (m in seq_len(nc)) {
  q <- as.integer(take()) + 1L
  popq <- as.integer(take())
  popr <- as.integer(take())
  k <- as.integer(take())
  targets <- as.numeric(tokens[(at + 1):(at + k)])
  at <- at + k
  margins[[m]] <- list(q = q, popq = if (popq < 0) NA else popq + 1L, popr = popr, targets = targets)
}
sizes <- as.integer(tokens[(at + 1):(at + nq)])

member <- function(mg) if (is.na(mg$popq)) rep(TRUE, n) else codes[, mg$popq] == mg$popr
kept <- w0 > 0
for (mg in margins) {
  inside <- member(mg)
  answer <- codes[, mg$q]
  kept <- kept & !(inside & answer < 0)
  zero <- which(mg$targets == 0) - 1L
  kept <- kept & !(inside & answer %in% zero)
}

data <- data.frame(w0 = w0[kept])
sample.margins <- list()
population.margins <- list()
for (m in seq_along(margins)) {
  mg <- margins[[m]]
  name <- paste0("M", m)
  inside <- member(mg)[kept]
  answer <- codes[kept, mg$q]
  levels <- paste0("r", which(mg$targets > 0) - 1L)
  value <- ifelse(inside, paste0("r", answer), "out")
  counts <- mg$targets[mg$targets > 0]
  if (!is.na(mg$popq)) {
    levels <- c(levels, "out")
    counts <- c(counts, total - sum(mg$targets))
  }
  data[[name]] <- factor(value, levels = levels)
  frame <- data.frame(factor(levels, levels = levels), counts)
  names(frame) <- c(name, "Freq")
  sample.margins[[m]] <- as.formula(paste0("~", name))
  population.margins[[m]] <- frame
}
for (k in seq_len(nq)) data[[paste0("Q", k)]] <- factor(codes[kept, k], levels = seq_len(sizes[k]) - 1L)

design <- svydesign(ids = ~1, weights = ~w0, data = data)
raked <- rake(design, sample.margins, population.margins, control = list(maxit = 5000, epsilon = 1e-13))
weights <- numeric(n)
weights[kept] <- weights(raked)
cat(sprintf("%.17g", weights), sep = "\n")
cat(sprintf("%.17g", as.vector(svytable(~Q2, raked))), sep = "\n")
cross <- svytable(~Q1 + Q3, raked)
cat(sprintf("%.17g", as.vector(t(cross))), sep = "\n")
