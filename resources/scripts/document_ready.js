// Says that the main document has been parsed. The engine runs this also on
// documents the other script never saw (the empty one a page starts with):
// it says nothing there, and throws nothing.
if (typeof yzDocument === 'string') console.log('{{secret}} ready ' + yzDocument);
