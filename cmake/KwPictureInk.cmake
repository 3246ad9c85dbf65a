# cmake -DIN=SVG -DOUT=SVG -DINK=COLOUR -DCOLOUR=COLOUR -P KwPictureInk.cmake: a copy of a
# picture with its ink colour replaced.
file(READ ${IN} text)
string(REPLACE "${INK}" "${COLOUR}" text "${text}")
file(WRITE ${OUT} "${text}")
