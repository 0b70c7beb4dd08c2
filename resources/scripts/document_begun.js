// Says that the page's main document begins, with the address it begins at,
// before any script of the page could change it. The number it draws names
// the document in the later report that it has been parsed.
var yzDocument = crypto.getRandomValues(new Uint32Array(2)).join('.');
console.log('{{secret}} begun ' + yzDocument + ' ' + location.href);
