// Tells, in every frame, each navigation and each download that the frame
// begins, and whether the engine counted the player's press then: the
// frame's transient user activation, which a press of the player's gives
// for a few seconds and which no page script can give. Tells too each
// press of the player's that the engine counts there, with the frame's
// origin (the engine counts it for the frames above as well): a frame
// still at its first empty document, or new, raises no navigate event, so
// where a document sends it is judged by that press. Runs in a world of
// its own, which the page's scripts do not see; its lines open with the
// page's secret, which only our scripts know.
(function () {
  'use strict';
  var secret = '{{secret}}';
  var activation = navigator.userActivation;
  var main = window === window.top;
  ['mousedown', 'keydown', 'click'].forEach(function (type) {
    window.addEventListener(
      type,
      function (event) {
        if (event.isTrusted && !!activation && activation.isActive === true) {
          console.log(secret + ' player presses ' + location.origin);
        }
      },
      true
    );
  });
  if (!window.navigation || typeof window.navigation.addEventListener !== 'function') return;
  window.navigation.addEventListener('navigate', function (event) {
    if (!event.destination) return;
    var players = !!activation && activation.isActive === true;
    var kind = event.downloadRequest !== null ? 'saves' : main ? 'goes main' : 'goes frame';
    console.log(secret + ' ' + (players ? 'player ' : 'page ') + kind + ' ' + event.destination.url);
  });
})();
