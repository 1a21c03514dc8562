// The screen: the canvas at the largest whole scale that fits, 1:1 or the
// PC monitor's 4:3; full screen; and the canvas's own PNG as a screenshot.
import {say} from './status.js';

export const canvas = document.getElementById('screen');
export const display = document.getElementById('display');
const tall = document.getElementById('tall');

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const rows = tall.checked ? 240 : 200;
  // The phone layout keeps the screen's area to the screen's shape.
  document.body.classList.toggle('tall', tall.checked);
  const box = display.getBoundingClientRect();
  const scale =
      Math.max(1, Math.floor(Math.min((box.width * ratio) / 320, (box.height * ratio) / rows)));
  canvas.style.width = `${(320 * scale) / ratio}px`;
  canvas.style.height = `${(rows * scale) / ratio}px`;
}

tall.checked = localStorage.getItem('zebo.aspect') === '4:3';
tall.addEventListener('change', () => {
  localStorage.setItem('zebo.aspect', tall.checked ? '4:3' : '1:1');
  layout();
  canvas.focus();
});
new ResizeObserver(layout).observe(display);
window.addEventListener('resize', layout);
layout();

export function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (display.requestFullscreen) {
    display.requestFullscreen().catch(() => {});
  }
  canvas.focus();
}

function stamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return (
      `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
      `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`);
}

export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// The canvas's own PNG, named like the window's screenshots.
export function screenshot() {
  canvas.toBlob((blob) => {
    if (blob) {
      const name = `zebo-${stamp(new Date())}.png`;
      download(blob, name);
      say(`Screenshot saved as ${name}`);
    }
  }, 'image/png');
}
