[Basic]
LC=40
[WD=1
WD=12
[Pedal Assist
SC=5
