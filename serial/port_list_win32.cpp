// Windows: the Ports device class through SetupAPI, the one place that
// enumerates devices. A USB adapter's hardware IDs hold USB\VID_vvvv&PID_pppp;
// its instance ID reads USB\VID_vvvv&PID_pppp\SERIAL.
#include <windows.h>
// clang-format off
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <cwchar>
#include <vector>

#include "core/win32/wide_text.h"
#include "serial/port_list.h"

namespace veltrin::serial {

namespace {

std::string utf8(const std::wstring& wide) { return *fromWide(wide, kUtf8CodePage); }

// The size passed holds back one wchar_t, so the zero-filled buffer still ends in a terminator
// when the property fills it; any failure gives empty text.
std::wstring property(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD which) {
  wchar_t buffer[512] = {};
  if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, which, nullptr, reinterpret_cast<BYTE*>(buffer),
                                         sizeof(buffer) - sizeof(wchar_t), nullptr))
    return {};
  return buffer;
}

std::wstring portName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[64] = {};
  // The last wchar_t is held back as terminator, since RegQueryValueExW adds none when the stored
  // string lacks one.
  DWORD size = sizeof(name) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  // A missing value or one of another type gives an empty name, and listSerialPorts then skips the
  // device.
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  return name;
}

// Parses the hex digits right after the first `key`, stopping at the '&': "USB\VID_1A2B&PID_00C3"
// with "VID_" gives 0x1A2B = 6699. Gives -1 when the key is absent.
int32_t hexAfter(const std::wstring& id, const wchar_t* key) {
  const size_t at = id.find(key);
  if (at == std::wstring::npos) return -1;
  return static_cast<int32_t>(std::wcstol(id.c_str() + at + std::wcslen(key), nullptr, 16));
}

// The first "USB\VID_vvvv&PID_pppp" among the device's hardware IDs (a
// multi-string), upper-cased; empty when the device is not on USB.
std::wstring usbHardwareId(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  // Two wchar_t are held back so the multi-string keeps its double terminator even when the
  // property fills the space given.
  std::vector<wchar_t> buffer(1024, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, nullptr,
                                         reinterpret_cast<BYTE*>(buffer.data()),
                                         static_cast<DWORD>((buffer.size() - 2) * sizeof(wchar_t)), nullptr))
    return {};
  // Each ID ends at its own null; the empty string after the last one ends the walk.
  for (const wchar_t* id = buffer.data(); *id != L'\0'; id += std::wcslen(id) + 1) {
    std::wstring upper(id);
    for (wchar_t& c : upper)
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (upper.rfind(L"USB\\VID_", 0) == 0) return upper;
  }
  return {};
}

// The hardware ID decides vendor and product. The instance ID supplies them only when no USB
// hardware ID was found, and supplies the serial number only when it starts with USB\.
void addUsbIdentity(const std::wstring& hardwareId, const std::wstring& instanceId, PortInfo& info) {
  if (!hardwareId.empty()) {
    info.vendorId = hexAfter(hardwareId, L"VID_");
    info.productId = hexAfter(hardwareId, L"PID_");
  }
  if (instanceId.rfind(L"USB\\", 0) != 0) return;
  if (hardwareId.empty()) {
    info.vendorId = hexAfter(instanceId, L"VID_");
    info.productId = hexAfter(instanceId, L"PID_");
  }
  // The serial number is the text after the last backslash: "USB\VID_1A2B&PID_00C3\AB12" gives
  // AB12.
  const size_t last = instanceId.rfind(L'\\');
  // Windows makes up an instance ID holding '&' for a device without a serial number.
  const std::wstring serial = instanceId.substr(last + 1);
  if (serial.find(L'&') == std::wstring::npos) info.serialNumber = utf8(serial);
}

}  // namespace

std::vector<PortInfo> listSerialPorts() {
  std::vector<PortInfo> ports;
  HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return ports;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    const std::wstring name = portName(devices, device);
    if (name.empty()) continue;
    PortInfo info;
    info.name = utf8(name);
    info.description = utf8(property(devices, device, SPDRP_FRIENDLYNAME));
    wchar_t instanceId[512] = {};
    // A failed call leaves the instance ID empty, so it adds nothing.
    if (!SetupDiGetDeviceInstanceIdW(devices, &device, instanceId, 511, nullptr)) instanceId[0] = L'\0';
    addUsbIdentity(usbHardwareId(devices, device), instanceId, info);
    ports.push_back(std::move(info));
  }
  SetupDiDestroyDeviceInfoList(devices);
  return ports;
}

}  // namespace veltrin::serial
