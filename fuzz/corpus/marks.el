[Pedal Assist]
PT=9
PT=1
[Basic