(* CAM Morvik 13-12-26 21:05:09)
G90(Abs coord)
G21(mm) G64 (Default cutting) G17(XY plane)
G49 (Cancel length comp.)
G0 Z 15
M5 (Spindle stop)
M9 (Cooling off)
T300 M6 (Tool change)
M8 (Cooling on)
S6000
M3 (Spindle clockwise)

(* Shape # 1)
G40
G0 X20 Y20
G0 Z3
F60
G1 Z-0.3
F300
G2 X40 I10.000 J0
G2 X20 I-10.000 J0
F60
G1 Z-1.1
F300
G2 X40 I10.000 J0
G2 X20 I-10.000 J0
F60
G1 Z-1.5
F300
G2 X40 I10.000 J0
G2 X20 I-10.000 J0
F60
G1 Z3
G0 Z15
F300
(* Shape # 2)
G40
G0 X20 Y20
M5 M9
G40
G0 X0 Y0
M2 (program end)
