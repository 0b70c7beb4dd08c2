// Tells, in every frame, each form that the frame sends with a body (POST,
// whether the player or the page's script sends it), with the address it
// goes to: a window opened so carries data that only the page can send
// again. Runs in a world of its own, which the page's scripts do not see;
// its lines open with the page's secret, which only our scripts know.
(function () {
  'use strict';
  var secret = '{{secret}}';
  var form = null;
  var submitter = null;
  window.addEventListener('submit', function (event) {
    if (!event.isTrusted) return;
    form = event.target;
    submitter = event.submitter || null;
  }, true);
  window.addEventListener('formdata', function (event) {
    if (!event.isTrusted) return;
    var sent = event.target;
    // The button the player pressed may send the form elsewhere, or
    // otherwise; a form sent by script has none.
    var by = sent === form ? submitter : null;
    form = null;
    submitter = null;
    var method = by && by.hasAttribute('formmethod') ? by.formMethod : sent.method;
    if (method !== 'post') return;
    var action = by && by.hasAttribute('formaction') ? by.formAction : sent.action;
    console.log(secret + ' posts ' + action);
  }, true);
})();
