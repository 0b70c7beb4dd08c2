// The body as parsed so far, and so of every frame the page can read (its
// own origin's), each after its address and the address its document began
// at (noted by frame_report.js in our world, where the page's scripts
// cannot set it; where it did not run, the read takes the address shown).
// Each body comes after whether its document has wholly arrived: a copy the
// engine neither runs nor shows is taken only from one that has, as the
// live client may still be on its way.
// While a document is still being received, the parser is at its last node:
// a text there may still grow (a script's text among them, until its end tag
// has been parsed), so no value is read before it has ended. An element's
// attributes come whole with it.
(function () {
  function state(doc) {
    return doc.readyState === 'loading' ? 'arriving' : 'arrived';
  }
  function parsed(doc) {
    var body = doc.body;
    if (!body) return '';
    if (doc.readyState !== 'loading') return body.outerHTML;
    var copy = body.cloneNode(true);
    var last = copy;
    while (last.lastChild) last = last.lastChild;
    if (last !== copy && last.nodeType !== Node.ELEMENT_NODE) last.parentNode.removeChild(last);
    return copy.outerHTML;
  }
  var out = [state(document), parsed(document)];
  (function frames(doc, depth) {
    if (depth > 8) return;
    var all = doc.querySelectorAll('iframe, frame');
    for (var i = 0; i < all.length; ++i) {
      var inner = null;
      try { inner = all[i].contentDocument; } catch (e) {}
      if (!inner) continue;
      var began = inner.defaultView && inner.defaultView.yzFrameBeganAt;
      out.push(inner.URL, typeof began === 'string' ? began : inner.URL, state(inner), parsed(inner));
      frames(inner, depth + 1);
    }
  })(document, 0);
  return out;
})()
