// In the page's own world: a page's window.close() is also told to our
// script in the page (close_asked.js). The engine itself closes only a
// window that a script opened or one alone in its history; a window the
// player took, or one given back after a window it opened closed, has
// often moved on since. A frame of another origin that calls top.close()
// gets the engine's own close and never this one.
(function () {
  'use strict';
  var close = window.close;
  window.close = function () {
    window.dispatchEvent(new Event('yzcloseasked'));
    return close.apply(this, arguments);
  };
})();
