// The screen and the bell on the page's side (a --pre-js of the module,
// see module_bridge.js): the program's frames onto the canvas, the black
// screen of the start mode, and a short beep.
function makeZeboScreen(hub) {
  'use strict';

  let context = null;
  let audio = null;

  function attachCanvas(canvas) {
    context = canvas.getContext('2d', {alpha: false});
  }

  function bell() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const level = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      level.gain.value = 0.05;
      tone.connect(level).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (error) {
      // No sound to be had: the bell stays silent, as the window's does.
    }
    hub.tell('bell');
  }

  function draw(rgba) {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4);
    context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    hub.tell('drawn');
  }

  function openDisplay() {
    hub.tell('displayOpened');
  }

  // Back to the mode of the start: a black screen.
  function closeDisplay() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, 320, 200);
    hub.tell('displayClosed');
  }

  return {attachCanvas, bell, draw, openDisplay, closeDisplay};
}
