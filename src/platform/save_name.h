#pragma once
// The file name suggested for something saved from the browser: a name
// that a page or a server chose is made safe to offer in the user's folder.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace yz {

// nameFromOutside as a plain visible file name: without the invisible
// characters that change how a name shows (direction marks, zero widths),
// sanitised like every name from outside, without leading dots or blanks of
// any script (".bashrc" would be a hidden file, and 是 on the replace
// question would overwrite the user's own), and cut to maxBytes keeping its
// extension, on a whole UTF-8 character. fallback when nothing is left, or
// nothing but dots and blanks.
std::string SafeSaveName(std::string_view nameFromOutside, std::string_view fallback, std::size_t maxBytes);

// name with the extension of its type when it is a picture's and name has
// none: a picture served at "/f?x=1" as image/png is offered as "f.png".
// name as it is for any other type, or when the type names no extension.
std::string WithPictureExtension(std::string_view name, std::string_view mimeType);

// Whether a name a server gave names no file but a folder: "." or "..",
// also as the last part of a path ("a/.."), which the engine resolves
// against its download folder, offering that folder's own name. Not an
// empty name: the engine names the file after its address then.
bool NamesNoFile(std::string_view nameFromOutside);

// name with " (n)" before its extension ("held (1).bin"), cut like
// SafeSaveName to fit maxBytes with the number whole.
std::string NumberedSaveName(std::string_view name, int n, std::size_t maxBytes);

// The name offered for a file: name while taken says it is free, else the
// first numbered name that taken leaves free and no file or folder in
// folder (when given) has; name when none up to 99 is free.
std::string FreeSaveName(const std::string& name, const std::function<bool(const std::string&)>& taken,
                         const std::string& folder, std::size_t maxBytes);

// Whether a new file can be made in folder: it is there, is a folder, and
// takes a file (tried, as permissions, a read-only mount and an immutable
// folder all say no only when asked, and root passes every permission).
bool FolderTakesNewFiles(const std::string& folder);

}  // namespace yz
