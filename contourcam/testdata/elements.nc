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
G0 X0 Y0
G0 X10 Y5
G1 X30 Y5
G2 X40 Y15 I0.000 J10.000
G3 X30 Y25 I-10.000 J0.000
G1 Y35.5
G1 X20
G1 Y25
G1 X30
G0 X30 Y27.5
G1 Y32.5
G2 X32.5 Y35 I2.500 J0.000
G1 X47.5
G2 X50 Y32.5 I0.000 J-2.500
G1 Y27.5
G2 X47.5 Y25 I-2.500 J0.000
G1 X32.5
G2 X30 Y27.5 I0.000 J2.500
G0 X55 Y20
G3 X65 I5.000 J0
G3 X55 I-5.000 J0
G0 X70 Y10
M5 (Spindle stop)
M9 (Cooling off)
T300 M6 (Tool change)
M8 (Cooling on)
S6000
M3 (Spindle clockwise)
(* Shape # 2)
G40
G0 X70 Y10
M5 M9
G40
G0 X0 Y0
M2 (program end)
