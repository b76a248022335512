; Cargo bike
[Workshop]
Owner=Kim

[basic]
  lc = 0x1A 
LBP=$FFFFFFFF
[Pedal Assist]
DA=3
SC=-$10
[Throttle Handle]   ; thumb
DA=5
SL=6
SC=2147483648
[Basic]
LC=50