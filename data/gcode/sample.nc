(Sample: a 40 x 30 mm frame cut in two passes and a 20 mm circle, for a 3 mm cutter)
(Z0 is the top of the table's Z travel; the tool cuts 1 mm below it in two passes)
G21 G90
G0 Z0
G0 X20 Y20
M3 S12000
(pocket, first pass)
G1 Z-0.5 F200
G1 X60 Y20 F600
G1 X60 Y50
G1 X20 Y50
G1 X20 Y20
G1 X23 Y23
G1 X57 Y23
G1 X57 Y47
G1 X23 Y47
G1 X23 Y23
(pocket, second pass)
G1 Z-1 F200
G1 X57 Y23 F600
G1 X57 Y47
G1 X23 Y47
G1 X23 Y23
G1 X20 Y20
G1 X60 Y20
G1 X60 Y50
G1 X20 Y50
G1 X20 Y20
G0 Z0
(circle around the point 100, 35)
G0 X110 Y35
G1 Z-0.5 F200
G2 X110 Y35 I-10 J0 F500
G1 Z-1 F200
G2 X110 Y35 I-10 J0 F500
G0 Z0
G0 X0 Y0
M5
M30
