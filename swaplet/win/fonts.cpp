#include "swaplet/win/fonts.h"

#include "utils/win/unique_handle.h"

namespace trevalle::swaplet::win {
namespace {

constexpr wchar_t kFontsKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr DWORD kQueryDescription = 1;

// Not in the SDK headers, and not present on every system: looked up at run
// time so that Swaplet still starts where it is missing.
using GetFontResourceInfoFunction = BOOL(WINAPI*)(LPCWSTR, LPDWORD, LPVOID, DWORD);

GetFontResourceInfoFunction FindGetFontResourceInfo() {
  HMODULE gdi = GetModuleHandleW(L"gdi32.dll");
  if (!gdi) return nullptr;
  // Through void (*)(), the one function type every other converts from.
  auto generic = reinterpret_cast<void (*)()>(GetProcAddress(gdi, "GetFontResourceInfoW"));
  return reinterpret_cast<GetFontResourceInfoFunction>(generic);
}

const wchar_t* KindSuffix(FontKind kind) { return kind == FontKind::kTrueType ? L" (TrueType)" : L" (OpenType)"; }

void InstallFont(const Path& source, const Path& fontsFolder, const wchar_t* fileName, FontKind kind) {
  const Path name(fileName);
  Path description = GetFontDescription(Join(source, name));
  description.Append(KindSuffix(kind));
  const Path installed = Join(fontsFolder, name);
  if (!description.ok() || Exists(installed)) return;
  if (!MoveWithoutReplacing(Join(source, name), installed)) return;

  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return;
  trevalle::win::RegKey key(raw);
  // The registry keeps the bare file name: the system looks it up in the
  // fonts folder.
  const auto bytes = static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t));
  const bool registered = RegSetValueExW(key.get(), description.c_str(), 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(name.c_str()), bytes) == ERROR_SUCCESS;
  if (registered && AddFontResourceW(name.c_str()) != 0) {
    SendNotifyMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    return;
  }
  RemoveFile(installed);
  RegDeleteValueW(key.get(), description.c_str());
}

}  // namespace

Path GetFontDescription(const Path& fontFile) {
  Path description;
  GetFontResourceInfoFunction getFontResourceInfo = FindGetFontResourceInfo();
  if (!getFontResourceInfo || !fontFile.ok() || AddFontResourceW(fontFile.c_str()) == 0) return description;
  DWORD size = 0;
  getFontResourceInfo(fontFile.c_str(), &size, nullptr, kQueryDescription);
  if (size > 0) {
    HeapBlock buffer = AllocateHeapBlock(size + sizeof(wchar_t));
    if (buffer) {
      auto* text = static_cast<wchar_t*>(buffer.get());
      text[0] = 0;
      text[size / sizeof(wchar_t)] = 0;
      getFontResourceInfo(fontFile.c_str(), &size, text, kQueryDescription);
      description.Append(text);
    }
  }
  RemoveFontResourceW(fontFile.c_str());
  return description;
}

void InstallFonts() {
  const Path fontsFolder = Join(GetWindowsDir(), L"Fonts\\");
  Path source = Join(GetTempDir(), L"Updater FONTS");
  if (!IsDirectory(source)) return;
  source.Append(L"\\");

  WIN32_FIND_DATAW entry;
  trevalle::win::FindHandle find(FindFirstFileW(Join(source, L"*.*").c_str(), &entry));
  if (find) {
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      const FontKind kind = FontKindOf(Path(entry.cFileName));
      if (kind != FontKind::kNone) InstallFont(source, fontsFolder, entry.cFileName, kind);
    } while (FindNextFileW(find.get(), &entry));
  }
  find.reset();
  DeleteFolderTree(source);
}

}  // namespace trevalle::swaplet::win
