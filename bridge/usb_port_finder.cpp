/*
 * Walks the present devices of the ports class through SetupAPI and returns the COM name of the
 * first whose hardware IDs contain the wanted USB vendor and product text. Each device's IDs are
 * upper-cased and joined with '|', so one substring search covers all of them, and the port name
 * comes from the device's registry key.
 */
#include "bridge/usb_port_finder.h"

#include <windows.h>
// clang-format off
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <cstdio>
#include <vector>

namespace veltrin::bridge {

namespace {

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

// The device's hardware IDs (a multi-string) joined upper-case with '|'.
std::wstring hardwareIds(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  std::vector<wchar_t> buffer(1024, L'\0');
  DWORD type = 0;
  // Two characters are kept out of the size given, so the zero-filled tail still ends the
  // multi-string with two terminators if the data fills it.
  if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()),
                                         static_cast<DWORD>((buffer.size() - 2) * sizeof(wchar_t)),
                                         nullptr)) {
    return {};
  }
  std::wstring joined;
  for (const wchar_t* id = buffer.data(); *id != L'\0'; id += wcslen(id) + 1) {
    joined += upper(id);
    joined += L'|';
  }
  return joined;
}

std::wstring portName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[64] = {};
  // One character is kept back so the name stays terminated even when the stored value has none.
  DWORD size = sizeof(name) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG status =
      RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  return name;
}

std::string narrow(const std::wstring& text) {
  std::string result;
  for (wchar_t c : text) result += static_cast<char>(c < 0x80 ? c : '?');
  return result;
}

}  // namespace

std::string findUsbSerialPort(int32_t vendorId, int32_t productId) {
  wchar_t wanted[64];
  swprintf(wanted, 64, L"USB\\VID_%04X&PID_%04X", static_cast<unsigned>(vendorId & 0xFFFF),
           static_cast<unsigned>(productId & 0xFFFF));
  HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return {};
  std::string found;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; found.empty() && SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    if (hardwareIds(devices, device).find(wanted) == std::wstring::npos) continue;
    const std::wstring name = portName(devices, device);
    // The name must be longer than three characters and begin with COM in any case; otherwise the
    // search goes on.
    if (name.size() > 3 && upper(name.substr(0, 3)) == L"COM") found = narrow(name);
  }
  SetupDiDestroyDeviceInfoList(devices);
  return found;
}

}  // namespace veltrin::bridge
