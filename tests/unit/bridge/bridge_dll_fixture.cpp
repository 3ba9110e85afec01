/*
 * Gives each test its own copy of BridgeMini.dll in a fresh temp folder, writes the optional
 * settings file beside it, sets the port override environment variable for the copy's lifetime,
 * and binds the exported functions by name. The write and read helpers store the time-out in the
 * descriptor before each call, so every call carries the time-out the test asked for. Two drivers
 * exercise concurrency: one disconnects from the calling thread while another thread waits in a
 * read, and the other releases several threads together to mix probes with connects, disconnects
 * and clears. A BridgeDll must outlive any BridgeApi reference taken from it, because its
 * destructor frees the module.
 */
#include "tests/unit/bridge/bridge_dll_fixture.h"

#include <atomic>
#include <thread>
#include <vector>
#include <cstdio>

namespace veltrin::bridge::test {

namespace {

// Numbers the folders within one process, so BridgeDll objects alive at once or one after another
// never share a folder or a DLL copy.
std::atomic<int> folderCounter{0};

// The executable's folder with its trailing separator, where the built BridgeMini.dll is copied
// from; if no separator is found, npos + 1 wraps to 0 and the prefix is empty.
std::string ownFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text = path;
  return text.substr(0, text.find_last_of("\\/") + 1);
}

// Removes the files a test run before may have left: Wine reuses process
// ids, so the folder of an earlier run can come back with its dump files.
void emptyFolder(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE found = FindFirstFileA((folder + "*").c_str(), &entry);
  if (found == INVALID_HANDLE_VALUE) return;
  do {
    // Only plain files are deleted; subfolders and their contents stay.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileA((folder + entry.cFileName).c_str());
  } while (FindNextFileA(found, &entry));
  FindClose(found);
}

}  // namespace

BridgeDll::BridgeDll(const std::string& iniText, const char* portOverride) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // Gives <temp>bridge-test-<pid>-<counter>\, e.g. process 42 building its second BridgeDll gets
  // bridge-test-42-1\.
  folder_ = std::string(temp) + "bridge-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(folderCounter++) + "\\";
  // A failure because the folder already exists is ignored; the folder is then emptied of earlier
  // files.
  CreateDirectoryA(folder_.c_str(), nullptr);
  emptyFolder(folder_);
  const std::string dll = folder_ + "BridgeMini.dll";
  // FALSE lets the copy overwrite a DLL already in the folder.
  CopyFileA((ownFolder() + "BridgeMini.dll").c_str(), dll.c_str(), FALSE);
  std::string ini = iniText;
  // After each replacement the search resumes past the inserted folder, so text inside the folder
  // path is not searched again; e.g. "Trace={dir}t.txt" becomes "Trace=<folder>t.txt".
  for (size_t at = ini.find("{dir}"); at != std::string::npos; at = ini.find("{dir}", at)) {
    ini.replace(at, 5, folder_);
    at += folder_.size();
  }
  // Empty text writes no file, which the tests use for the library's no-settings case.
  if (!ini.empty()) writeFile(folder_ + "BridgeMini.ini", ini);
  char previous[256] = {};
  const DWORD length = GetEnvironmentVariableA("VELTRIN_BRIDGE_PORT", previous, sizeof(previous));
  // When the value does not fit in 256 bytes, the call returns the size it needs, which is at
  // least sizeof(previous); that case counts as no previous value, so the destructor clears the
  // variable.
  hadPortOverride_ = length > 0 && length < sizeof(previous);
  previousPortOverride_ = hadPortOverride_ ? previous : "";
  // Set before the copy is loaded and kept until the destructor; a null portOverride removes the
  // variable.
  SetEnvironmentVariableA("VELTRIN_BRIDGE_PORT", portOverride);
  module_ = LoadLibraryA(dll.c_str());
  // loaded() then reports false, and callers assert on it before using api().
  if (module_ == nullptr) return;
  void* functions[6] = {};
  // kBridgeFunctionNames is read in the order connect, setMode, write, read, clear, disconnect,
  // matching the assignments below; a missing export leaves its pointer null.
  for (int i = 0; i < 6; ++i) {
    functions[i] = reinterpret_cast<void*>(GetProcAddress(module_, kBridgeFunctionNames[i]));
  }
  api_.connectBridge = reinterpret_cast<ConnectBridgeFn>(functions[0]);
  api_.setMode = reinterpret_cast<SetModeFn>(functions[1]);
  api_.writeData = reinterpret_cast<WriteDataFn>(functions[2]);
  api_.readData = reinterpret_cast<ReadDataFn>(functions[3]);
  api_.clearDevBuffer = reinterpret_cast<ClearDevBufferFn>(functions[4]);
  api_.disconnectBridge = reinterpret_cast<DisconnectBridgeFn>(functions[5]);
  // Optional export: GetProcAddress gives null when the library lacks it.
  isSimulated_ = reinterpret_cast<IsSimulatedFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, kIsSimulatedFunctionName)));
}

// Disconnects with a fresh descriptor before unloading, closing any connection a test left open;
// the environment variable is restored even when loading failed.
BridgeDll::~BridgeDll() {
  if (module_ != nullptr) {
    BridgeDescriptor descriptor = startupDescriptor();
    if (api_.disconnectBridge != nullptr) api_.disconnectBridge(&descriptor);
    FreeLibrary(module_);
  }
  SetEnvironmentVariableA("VELTRIN_BRIDGE_PORT",
                          hadPortOverride_ ? previousPortOverride_.c_str() : nullptr);
}

BridgeDescriptor startupDescriptor() {
  BridgeDescriptor descriptor;
  descriptor.vendorId = kBridgeVendorId;
  descriptor.productId = kBridgeProductId;
  // Both time-outs start at kInitialTimeoutMs; writeText and readText overwrite them for each
  // call.
  descriptor.readTimeoutMs = kInitialTimeoutMs;
  descriptor.writeTimeoutMs = kInitialTimeoutMs;
  return descriptor;
}

std::string readFileText(const std::string& path) {
  std::string content;
  // Binary mode keeps CR LF in trace and dump files unchanged.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return content;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) content.append(chunk, n);
  std::fclose(file);
  return content;
}

void writeFile(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

// Unsigned subtraction stays correct across the 32-bit GetTickCount wrap, e.g. start 0xFFFFFF00
// and now 0x100 give 0x200.
DWORD millisSince(DWORD start) { return GetTickCount() - start; }

uint32_t writeText(const BridgeApi& api, BridgeDescriptor& descriptor, const std::string& bytes) {
  // 20 ms per byte, e.g. "QMRX" gives 80 ms; an empty string gives a 0 ms time-out.
  descriptor.writeTimeoutMs = static_cast<int32_t>(bytes.size()) * 20;
  int32_t written = 0;
  return api.writeData(&descriptor, reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int32_t>(bytes.size()), &written);
}

std::string readText(const BridgeApi& api, BridgeDescriptor& descriptor, int32_t count,
                     int32_t timeoutMs) {
  descriptor.readTimeoutMs = timeoutMs;
  std::string buffer(static_cast<size_t>(count), '\0');
  int32_t received = -1;
  api.readData(&descriptor, reinterpret_cast<uint8_t*>(buffer.data()), count, &received);
  // received starts at -1, so a call that leaves it unset or negative yields an empty string;
  // otherwise the buffer is cut to what arrived.
  buffer.resize(static_cast<size_t>(received > 0 ? received : 0));
  return buffer;
}

DisconnectDuringRead disconnectWhileReading(const BridgeApi& api, BridgeDescriptor& descriptor,
                                            int32_t readTimeoutMs) {
  DisconnectDuringRead result;
  std::atomic<DWORD> readMs{0};
  std::atomic<int32_t> received{-1};
  std::thread reader([&] {
    // The reader uses its own descriptor, so the two threads never write the same descriptor's
    // fields.
    BridgeDescriptor own = startupDescriptor();
    own.readTimeoutMs = readTimeoutMs;
    uint8_t buffer[4];
    int32_t count = -1;
    const DWORD start = GetTickCount();
    api.readData(&own, buffer, 4, &count);
    readMs = millisSince(start);
    received = count;
  });
  Sleep(100);  // let the read start waiting
  const DWORD start = GetTickCount();
  // Timed on its own: disconnectMs covers only the disconnect made while the read is pending.
  result.disconnectResult = api.disconnectBridge(&descriptor);
  result.disconnectMs = millisSince(start);
  // Joining first ensures readMs and received hold the reader's final values.
  reader.join();
  result.readMs = readMs;
  result.received = received;
  return result;
}

ThreadStormResult callFromThreadsAtOnce(const BridgeApi& api, int threads, int rounds) {
  std::atomic<bool> go{false};
  std::atomic<int> badCounts{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value; everything else is captured by reference, which stays valid because
    // all workers are joined before return.
    workers.emplace_back([&, t] {
      BridgeDescriptor own = startupDescriptor();
      own.readTimeoutMs = 20;
      own.writeTimeoutMs = 20;
      while (!go) Sleep(0);
      for (int i = 0; i < rounds; ++i) {
        uint8_t buffer[4] = {0x7F};
        int32_t count = -1;
        api.writeData(&own, buffer, 1, &count);
        api.readData(&own, buffer, 4, &count);
        // Only the count word is checked; the return codes vary with the other threads'
        // disconnects and reconnects and are not checked.
        if (count < 0 || count > 4) ++badCounts;
        // Thread 0 disconnects at rounds 5, 15, 25 and so on, thread 1 reconnects at rounds 0, 10,
        // 20 and so on, thread 2 clears every round, and any further threads only probe.
        if (t == 0 && i % 10 == 5) api.disconnectBridge(&own);
        if (t == 1 && i % 10 == 0) api.connectBridge(&own, kDeviceNumber);
        if (t == 2) api.clearDevBuffer(&own);
      }
    });
  }
  // Timing starts just before the release, so thread creation is left out of elapsedMs.
  const DWORD start = GetTickCount();
  go = true;
  for (auto& worker : workers) worker.join();
  return {badCounts.load(), millisSince(start)};
}

}  // namespace veltrin::bridge::test
