#pragma once
// A release described in a few lines, from which the tool writes the info
// file, so that nobody numbers "#url" keys or places braces by hand:
//
//   # comment
//   version: 2.1
//   date: 03/15/2024
//   method: 0
//   base-url: http://updates.example.test/2.1/
//   message: Version 2.1 brings
//   message: faster downloads.
//   file: Trevalle.exe = %current%Trevalle.exe
//   file: docs/readme.txt
//
// "name: value" per line; blank lines and lines beginning with "#" are
// skipped. Every name but "message" and "file" at most once; each "message"
// line is one line of the message. A file is a path below base-url (also its
// place in the folder of release files), or a whole URL holding "://";
// after " = " comes its target on the user's disk. The text is taken as it
// stands, in the code page of the info file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevalle::publish {

struct ReleaseDescription {
  struct File {
    std::string url;
    std::string target;  // empty: the engine's temporary folder
  };
  std::optional<std::string> version;
  std::optional<std::string> date;
  std::optional<std::string> method;
  std::optional<std::string> baseUrl;
  std::vector<std::string> messageLines;
  std::vector<File> files;
};

// Nothing, with `error` naming the line, for a description that is not
// valid or that the info file could not carry (a "=" in a URL, a "}" in the
// message, a control character).
std::optional<ReleaseDescription> ParseReleaseDescription(std::string_view text, std::string& error);

// The info file: "#version", "#date", "#message" (braced, its lines joined
// by CR LF), "#method", then the files as "#url1", "#url2", ... (with
// neither "#url" nor "#url0", numbering starts at 1); each line ends with
// CR LF.
std::string InfoFileText(const ReleaseDescription& description);

// Where the reader would read something other than the description says
// (a value that holds another key, for instance); empty when it reads
// exactly the description.
std::string MisreadByTheEngine(const ReleaseDescription& description, std::string_view infoText);

}  // namespace trevalle::publish
