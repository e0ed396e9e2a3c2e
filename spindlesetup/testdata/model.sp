M-command
Разрешено
(hex) Байт 1
(hex) Байт 2
(hex) Байт 3
(hex) Байт 4
(hex) Байт 5
(hex) Байт 6
(hex) Байт 7
(hex) Байт 8
(hex) Байт 9
(hex) Байт 10
(hex) Байт 11
(hex) Байт 12
(hex) Байт 13
(hex) Байт 14
(hex) Байт 15
(hex) Байт 16



M3 FOR
1
01
06
20
00
00
01
CRCL
CRCH











M4 REV
1
01
06
20
00
00
02
CRCL
CRCH











M5 STOP
0
01
06
20
00
00
05
CRCL
CRCH











SPEED
100
01
06
20
01
S1
S0 (Low)
CRCL
CRCH











Опрос
1
01
03
00
00
00
01
CRCL
CRCH











