(* Snake Morvik 13-12-26 21:05:09)
G90(Abs coord)
G21(mm) G64 (Default cutting) G17(XY plane)
G49 (Cancel length comp.)
G0 Z 10 
S6000
M3 M9
G0 X0 Y0
F100
G1 Z0
G0 Z10
M5 M9
G0 X0 Y0
M2
