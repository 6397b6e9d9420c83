#pragma once
// RUDAtomDecoderWorker: decodes a parsed XML document holding an Atom feed
// into one resource, the feed ("atom.feed"), whose "entries" field holds the
// resources of its entries ("atom.entry"), in document order. It serves every
// XML document whose URL path no other decoder claims.
//
// Feed fields: "title", "subtitle", "id", "updated", "rights" (texts),
// "authorname" (the name of an author), "linkhref" (the href of a link),
// "entries". Entry fields: "title", "summary", "id", "updated",
// "summarytype", "categories" (dictionaries of "term", "scheme", "label"),
// "link<rel>" for a link with a rel value and "linkhref" for one without.
// Only direct children are read; when a name occurs twice the last one wins.
//
// Answers come from outside, so their shape is never trusted: a document
// that is not an Atom feed, or a feed without an "id", ends the run with a
// RUDDecoderErrorDomain error; an entry without an "id" is left out.

#include "libs/pipeline/decode/RUDDecoderWorker.h"

class RUDAtomDecoderWorker : public RUDDecoderWorker {
    CORE_OBJECT(RUDAtomDecoderWorker)
public:
    bool decodeWithCompletionBlock(CompletionBlock completionBlock) override;
};
