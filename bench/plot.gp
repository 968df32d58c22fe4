# How each figure grows with the number of cameras. Called by report.py as
#   gnuplot -e "dir='RESULTS'" plot.gp
set terminal pngcairo size 1500,900 font ",10"
set output dir."/growth.png"
set datafile missing "NaN"
set logscale x
set xlabel "cameras"
set grid
set key top left
set multiplot layout 2,3 title "qvffinder at scale: finder, bare recvmmsg loop and the onvif peer"
g = dir."/growth.dat"
e = dir."/enumeration.dat"

set title "found of N (worst repetition)"
set ylabel "%"
set yrange [0:105]
plot g using 1:2 with linespoints title "finder", \
     g using 1:3 with linespoints title "bare loop", \
     g using 1:4 with linespoints title "onvif"
set autoscale y

set title "request to last reply taken"
set ylabel "ms"
plot g using 1:5 with linespoints title "finder", \
     g using 1:6 with linespoints title "bare loop", \
     g using 1:7 with linespoints title "onvif"

set title "CPU per reply on the receiving thread"
set ylabel "us"
plot g using 1:8 with linespoints title "finder", \
     g using 1:9 with linespoints title "bare loop"

set title "kernel drops at the receiving socket"
set ylabel "datagrams"
plot g using 1:10 with linespoints title "finder", \
     g using 1:11 with linespoints title "bare loop", \
     g using 1:12 with linespoints title "onvif"

set title "enumeration: time beyond the 3 s window"
set ylabel "ms"
plot e using 1:2 with linespoints title "search + QVFGetCameraInfo for all"

set title "memory after the search"
set ylabel "KB per camera"
set yrange [0:*]
plot g using 1:13 with linespoints title "finder"

unset multiplot
