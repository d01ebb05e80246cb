// The C face of the update engine: plain C types in, plain C types out, no
// exception through, every call on the updater's own thread.
#include "capi/include/trevalle_update.h"

#include <atomic>
#include <new>
#include <string>

#include "capi/win/updater.h"
#include "http/win/crack_url.h"
#include "utils/signing_keys.h"
#include "utils/version_decision.h"
#include "utils/win/application.h"
#include "utils/win/wide.h"

using trevalle::win::Updater;

namespace {

// The transfers' notifications reach the thread that made the first live
// updater: the others must live there too.
std::atomic<int> gLiveUpdaters = 0;
std::atomic<DWORD> gUpdaterThread = 0;

}  // namespace

struct trevalle_updater {
  trevalle_updater() {
    if (gLiveUpdaters++ == 0) gUpdaterThread = thread;
  }
  ~trevalle_updater() { --gLiveUpdaters; }
  trevalle_updater(const trevalle_updater&) = delete;
  trevalle_updater& operator=(const trevalle_updater&) = delete;

  DWORD thread = GetCurrentThreadId();
  Updater updater;
};

namespace {

constexpr unsigned int kDefaultShow = TREVALLE_SHOW_QUESTION | TREVALLE_SHOW_CONNECTION_LOST |
                                      TREVALLE_SHOW_FILE_MISSING | TREVALLE_SHOW_PASSWORD |
                                      TREVALLE_SHOW_NOT_VERIFIED;

std::string Text(const char* utf8) { return utf8 ? std::string(utf8) : std::string(); }

// Runs `call`, turning anything thrown into TREVALLE_E_INTERNAL.
template <typename F>
int Guarded(F&& call) noexcept {
  try {
    return call();
  } catch (...) {
    return TREVALLE_E_INTERNAL;
  }
}

// The common refusals of a call on an updater.
int Refusal(const trevalle_updater* updater) {
  if (!updater) return TREVALLE_E_ARGUMENT;
  if (updater->thread != GetCurrentThreadId()) return TREVALLE_E_THREAD;
  return TREVALLE_OK;
}

// A blocking call's own message handling may have taken the host's
// WM_QUIT out of the queue: it goes back for the host's loop.
int PassQuitOn(int result) {
  if (trevalle::win::Application::Instance().Terminated()) PostQuitMessage(0);
  return result;
}

bool ValidAddress(const std::string& url) {
  trevalle::win::TkxURLParts parts;
  if (url.find("://") == std::string::npos || !trevalle::win::CrackURL(url, parts)) return false;
  if (parts.Scheme == "file") return true;
  return (parts.Scheme == "http" || parts.Scheme == "https") && !parts.HostName.empty();
}

bool ValidSettings(const trevalle_settings& s) {
  if (s.size < sizeof(trevalle_settings) || !ValidAddress(Text(s.info_file_url))) return false;
  if (s.language < 0 || s.language > trevalle::kLanguageCount) return false;
  std::string error;
  if (s.require_signature && !trevalle::ParsePublicKey(Text(s.public_key), error)) return false;
  if (!Text(s.version_number).empty()) return true;
  return trevalle::TryParseVersionDate(Text(s.version_date)).has_value();
}

void Configure(trevalle::win::TkxVarnel& engine, const trevalle_settings& s) {
  engine.InfoFileURL = s.info_file_url;
  engine.UpdatePublicKey = Text(s.public_key);
  engine.RequireSignature = s.require_signature != 0;
  engine.VersionNumber = Text(s.version_number);
  engine.VersionDate = Text(s.version_date);
  engine.VersionControl = engine.VersionNumber.empty() ? trevalle::byDate : trevalle::byNumber;
  engine.Wizard.Language.Set(static_cast<trevalle::TkxVarnelLanguage>(s.language));
  engine.ShowMessages = trevalle::TkxVarnelShowMessages::FromBits(static_cast<std::uint8_t>(s.show));
  engine.Wizard.Enabled = s.wizard != 0;
  if (s.restart_params && *s.restart_params) engine.SetRestartParams(s.restart_params);
}

void Connect(Updater& updater, const trevalle_callbacks& c, void* user) {
  Updater::Hooks& h = updater.hooks;
  if (c.update_available) {
    h.updateAvailable = [c, user](const std::string& message, int method) {
      return c.update_available(user, message.c_str(), method);
    };
  }
  if (c.progress) {
    h.progress = [c, user](const std::string& url, int file, int total) { return c.progress(user, url.c_str(), file, total); };
  }
  if (c.downloaded) h.downloaded = [c, user] { return c.downloaded(user); };
  if (c.close_request) h.closeRequest = [c, user] { c.close_request(user); };
  if (c.finished) {
    h.finished = [c, user](int result, const std::string& detail) { c.finished(user, result, detail.c_str()); };
  }
  if (c.after_restart) {
    trevalle::win::TkxVarnel& engine = updater.Engine();
    engine.OnAfterRestart = [c, user, &engine](trevalle::win::TkxVarnel&) {
      c.after_restart(user, Updater::QuietRestart(engine.RestartParams()) ? 1 : 0);
    };
  }
}

}  // namespace

extern "C" {

unsigned int TREVALLE_CALL trevalle_version(void) {
  return (TREVALLE_UPDATE_VERSION_MAJOR << 16) | (TREVALLE_UPDATE_VERSION_MINOR << 8) | TREVALLE_UPDATE_VERSION_PATCH;
}

const char* TREVALLE_CALL trevalle_result_text(int result) { return Updater::ResultText(result); }

void TREVALLE_CALL trevalle_settings_init(trevalle_settings* settings) {
  if (!settings) return;
  *settings = trevalle_settings{};
  settings->size = sizeof(trevalle_settings);
  settings->require_signature = 1;
  settings->show = kDefaultShow;
  settings->wizard = 1;
}

int TREVALLE_CALL trevalle_updater_create(const trevalle_settings* settings, const trevalle_callbacks* callbacks,
                                          void* user, trevalle_updater** updater) {
  if (updater) *updater = nullptr;
  if (!settings || !updater || !ValidSettings(*settings)) return TREVALLE_E_ARGUMENT;
  if (callbacks && callbacks->size < sizeof(trevalle_callbacks)) return TREVALLE_E_ARGUMENT;
  if (gLiveUpdaters > 0 && gUpdaterThread != GetCurrentThreadId()) return TREVALLE_E_THREAD;
  return Guarded([&] {
    auto& application = trevalle::win::Application::Instance();
    application.SetTitle(trevalle::win::Widen(settings->title ? settings->title : "Update"));
    if (settings->owner_window) application.SetMainWindow(static_cast<HWND>(settings->owner_window));
    auto made = std::make_unique<trevalle_updater>();
    Configure(made->updater.Engine(), *settings);
    if (callbacks) Connect(made->updater, *callbacks, user);
    // Raises after_restart when Swaplet has just started the program.
    made->updater.Engine().Loaded();
    *updater = made.release();
    return int{TREVALLE_OK};
  });
}

int TREVALLE_CALL trevalle_updater_destroy(trevalle_updater* updater) {
  if (!updater) return TREVALLE_OK;
  if (const int refused = Refusal(updater)) return refused;
  if (updater->updater.InUse()) return TREVALLE_E_STATE;
  return Guarded([&] {
    delete updater;
    return PassQuitOn(TREVALLE_OK);
  });
}

int TREVALLE_CALL trevalle_updater_check(trevalle_updater* updater) {
  if (const int refused = Refusal(updater)) return refused;
  return Guarded([&] { return PassQuitOn(updater->updater.Check()); });
}

int TREVALLE_CALL trevalle_updater_start(trevalle_updater* updater) {
  if (const int refused = Refusal(updater)) return refused;
  return Guarded([&] { return updater->updater.Start(); });
}

int TREVALLE_CALL trevalle_updater_update(trevalle_updater* updater, int restart) {
  if (const int refused = Refusal(updater)) return refused;
  return Guarded([&] { return PassQuitOn(updater->updater.Update(restart != 0)); });
}

int TREVALLE_CALL trevalle_updater_install(trevalle_updater* updater) {
  if (const int refused = Refusal(updater)) return refused;
  return Guarded([&] { return PassQuitOn(updater->updater.Install()); });
}

}  // extern "C"
