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
G0 Z3
F60
G1 Z-1
F300
G1 X10 Y0
F60
G1 Z3
G0 Z15
G0 X0 Y0
F60
G1 Z-2
F300
G1 X10 Y0
F60
G1 Z3
G0 Z15
G0 X0 Y0
F60
G1 Z3
G0 Z15
F300
(* Shape # 2)
G40
G0 X10 Y0
G0 Z3
F60
G1 Z-1
F300
G1 X10 Y10
G1 X20 Y10
G1 X10 Y0
F60
G1 Z-2
F300
G1 X10 Y10
G1 X20 Y10
G1 X10 Y0
F60
G1 Z3
G0 Z15
F300
(* Shape # 3)
G40
G0 X50 Y20
(Drill)
F60
G0 Z3
G1 Z-1
G1 Z3
G1 Z-2
G1 Z3
G0 Z15
(* Shape # 4)
G40
G0 X50 Y20
M5 M9
G40
G0 X0 Y0
M2 (program end)
