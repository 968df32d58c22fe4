# How each burst figure grows with the number of cameras, for each series.
# Called by report.py as
#   gnuplot -e "dir='RESULTS'; names='SERIES...'" plot.gp
# growth.dat: cameras, then for each series named seven columns: finder %,
# bare %, finder ms, bare ms, finder us, bare us, KB per camera.
set terminal pngcairo size 1500,900 font ",10"
set output dir."/growth.png"
set datafile missing "NaN"
set logscale x
set xlabel "cameras"
set grid
set key top left
set multiplot layout 2,2 title "qvffinder bursts: the finder and a bare recvmmsg loop, by receive limit and pacing"
g = dir."/growth.dat"
col(s, k) = 2 + 7 * s + k
last = words(names) - 1

set title "found of N (worst repetition)"
set ylabel "%"
set yrange [0:105]
plot for [s=0:last] g using 1:col(s, 0) with linespoints title "finder, ".word(names, s + 1), \
     for [s=0:last] g using 1:col(s, 1) with linespoints dashtype 2 title "bare, ".word(names, s + 1)
set autoscale y

set title "request to last reply taken (median)"
set ylabel "ms"
plot for [s=0:last] g using 1:col(s, 2) with linespoints title "finder, ".word(names, s + 1), \
     for [s=0:last] g using 1:col(s, 3) with linespoints dashtype 2 title "bare, ".word(names, s + 1)

set title "CPU per reply on the receiving thread (median)"
set ylabel "us"
plot for [s=0:last] g using 1:col(s, 4) with linespoints title "finder, ".word(names, s + 1), \
     for [s=0:last] g using 1:col(s, 5) with linespoints dashtype 2 title "bare, ".word(names, s + 1)

set title "memory after the search"
set ylabel "KB per camera"
set yrange [0:*]
plot for [s=0:last] g using 1:col(s, 6) with linespoints title "finder, ".word(names, s + 1)

unset multiplot
