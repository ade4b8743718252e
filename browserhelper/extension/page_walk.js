// SPDX-License-Identifier: GPL-3.0-or-later
// The page walk: which text nodes of a page go to the translator, in which order, and where a
// batch must end. Batches end at the edges of paragraphs, table cells, list items, headings and
// the like, so a sentence broken up by links or bold type reaches the translator whole, while
// each piece of its translation still goes back into the node it came from.
//
// The walk gives a list of entries in document order, the main document first and then the
// documents of its frames that the page's origin may read, in frame order. An entry is a text
// node ({node, breakAfter}) or, for a body that holds text but no element, the body's text as a
// whole ({body, breakAfter}); breakAfter says that a batch must end after the entry.

globalThis.lexmiraWalk = (() => {
  // Elements that start a batch and end one.
  const kSeparatorElements = new Set([
    'P',
    'TR',
    'TD',
    'TH',
    'DIV',
    'DL',
    'BR',
    'LI',
    'DD',
    'INPUT',
    'SPAN',
    'OPTION',
  ]);
  // Elements whose text a page never shows as text: program code, style sheets, the fallback for
  // browsers without scripts, and the value a form field starts with.
  const kUnshownContents = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEXTAREA']);

  // Trims the characters up to U+0020 from both ends.
  function TrimControls(text) {
    let start = 0;
    let end = text.length;
    while (start < end && text.charCodeAt(start) <= 0x20) ++start;
    while (end > start && text.charCodeAt(end - 1) <= 0x20) --end;
    return text.slice(start, end);
  }

  // Nothing but white space (no-break spaces included), control characters and invisible marks:
  // nothing there to translate, and what came back could only disturb the layout.
  const kBlank = /^[\s\u0000-\u001f\u007f-\u009f\u00ad\u200b-\u200d\u2060\ufeff]*$/u;
  function IsBlank(text) {
    return kBlank.test(text);
  }

  // A text node that forms a batch of its own: a single character, or one that starts with a
  // vertical bar, a no-break space, a soft hyphen or a middle dot (in the low byte of its first
  // code unit), as between the links of a menu.
  function IsSeparator(text) {
    if (text.length === 0) return false;
    if (Array.from(text).length === 1) return true;
    const low = text.charCodeAt(0) & 0xff;
    return low === 0x7c || low === 0xa0 || low === 0xad || low === 0xb7;
  }

  class Collection {
    constructor() {
      this.entries = [];
    }

    // Ends a batch after the last entry so far.
    Mark() {
      if (this.entries.length > 0) this.entries[this.entries.length - 1].breakAfter = true;
    }

    RegisterTextNode(node) {
      const value = node.nodeValue ?? '';
      if (!IsBlank(value)) this.entries.push({ node, breakAfter: false });
    }

    // A body with text and no element goes as one text, in a batch of its own.
    RegisterBody(body) {
      this.Mark();
      this.entries.push({ body, breakAfter: true });
    }
  }

  function WalkNode(node, collection) {
    let sep = false;
    try {
      if (!node) return;
      const name = node.nodeName ?? '';
      if (name === '#text') {
        const value = TrimControls(node.nodeValue ?? '');
        if (IsSeparator(value)) collection.Mark();
        sep = IsSeparator(value);
        collection.RegisterTextNode(node);
      }
      const upper = name.toUpperCase();
      if (!sep && collection.entries.length >= 1) {
        sep = kSeparatorElements.has(upper) || upper.startsWith('H');
      }
      if (sep) collection.Mark();
      if (name === '' || kUnshownContents.has(upper)) return;
      for (let child = node.firstChild; child; child = child.nextSibling) {
        WalkNode(child, collection);
      }
      if (sep) collection.Mark();
    } catch {
      // A node that fails is left out with what is below it; the walk goes on after it.
    }
  }

  function CollectElement(element, collection) {
    const name = (element.nodeName ?? '').toUpperCase();
    if (kUnshownContents.has(name)) return;
    if (name === 'P') collection.Mark();
    for (let child = element.firstChild; child; child = child.nextSibling) {
      WalkNode(child, collection);
    }
    if (name === 'P') collection.Mark();
  }

  // Walks the elements of the body; text lying directly in a body that has elements is left as
  // it stands. True when there was at least one element.
  function CollectBodyChildren(body, collection) {
    let walked = false;
    try {
      for (const element of Array.from(body.children)) {
        CollectElement(element, collection);
        walked = true;
      }
    } catch {
      // The elements walked so far count.
    }
    return walked;
  }

  function CollectDocument(doc, collection) {
    try {
      const body = doc.body;
      if (body && body.innerHTML !== '' && !CollectBodyChildren(body, collection)) {
        if (!IsBlank(body.textContent ?? '')) collection.RegisterBody(body);
      }
    } catch {
      // A document that cannot be read still lets its frames be walked.
    }
    // The text of one document does not run on into the next one's.
    collection.Mark();
    let frames = null;
    try {
      frames = doc.defaultView?.frames ?? null;
    } catch {
      frames = null;
    }
    const count = frames ? frames.length : 0;
    for (let i = 0; i < count; ++i) {
      try {
        // A frame of another origin throws here and is left out.
        const frameDocument = frames[i].document;
        if (frameDocument) CollectDocument(frameDocument, collection);
      } catch {
        // The next frame follows.
      }
    }
  }

  function CollectPage(doc) {
    const collection = new Collection();
    CollectDocument(doc, collection);
    return collection.entries;
  }

  return { CollectPage, IsSeparator, IsBlank };
})();
