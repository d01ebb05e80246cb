#include "tools/publish/keygen_command.h"

#include "tools/publish/command_options.h"
#include "tools/publish/crypto.h"
#include "tools/publish/file_output.h"
#include "tools/publish/platform.h"
#include "utils/signing_keys.h"

namespace trevalle::publish {
namespace {

int Fail(const std::string& error, int code) {
  WriteError("trevalle-publish keygen: " + error + "\n" +
             (code == 2 ? std::string("usage: trevalle-publish ") + kKeygenUsage + "\n" : std::string()));
  return code;
}

}  // namespace

int RunKeygen(const std::vector<std::string>& arguments) {
  std::string error;
  const auto options = CommandOptions::Parse(arguments, {}, {}, 1, error);
  if (!options) return Fail(error, 2);
  if (options->Plain().empty()) return Fail("no key name given", 2);
  const std::string privatePath = options->Plain()[0] + ".private";
  const std::string publicPath = options->Plain()[0] + ".public";

  const auto key = GenerateKeyPair(error);
  if (!key) return Fail(error, 1);
  const std::string publicText = PublicKeyText(key->PublicKey());
  if (!WriteWholeFile(privatePath, PrivateKeyFileContent(*key), FileAccess::ownerOnly, Existing::refuse, error)) {
    return Fail(error, 1);
  }
  if (!WriteWholeFile(publicPath, publicText + "\n", FileAccess::everyone, Existing::refuse, error)) {
    // A private key without its public half would only be confusing.
    RemoveFile(privatePath);
    return Fail(error + "; " + privatePath + " was not kept either", 1);
  }
  WriteOutput("wrote " + privatePath + " (readable by its owner only; keep it secret and backed up)\n" + "wrote " +
              publicPath + "\npublic key: " + publicText + "\n");
  return 0;
}

}  // namespace trevalle::publish
