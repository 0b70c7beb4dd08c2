// A frame's document notes the address it began at, before any script of it
// could move it (history.replaceState): a frame is judged by it as a main
// document is. A document the page wrote into an empty frame began at
// about:blank.
var yzFrameBeganAt = location.href;
