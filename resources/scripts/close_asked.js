// Says that the page asked to close its window (window_close.js passes its
// window.close() on). Only the page itself and frames of its own origin
// reach the event; the line opens with the page's secret.
window.addEventListener('yzcloseasked', function () {
  console.log('{{secret}} close');
}, true);
