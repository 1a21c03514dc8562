# Random picture files in colours 0 to 247, as saves write them, for the
# batch benchmarks: the same seed in each, so their inputs are the same.
# Usage: random_pictures.py FOLDER COUNT (files p00000.txt onwards)
import random, sys
random.seed(1)
folder, count = sys.argv[1], int(sys.argv[2])
for n in range(count):
    rows = []
    for r in range(20):
        rows.append(",".join(" %d " % random.randrange(248) for c in range(20)) + "\r\n")
    with open("%s/p%05d.txt" % (folder, n), "w", newline="") as f:
        f.write("".join(rows))
