// The measured floor of the transfer benchmarks: the program's exchange with
// the machine written straight on the serial back end, with no engine, host,
// window or bridge table: handshake, identity, start request, the loader's
// identity questions, 133-byte data frames stop-and-wait, end marker. Its
// transfer time (from the machine's 'C' to the end marker written, the span
// the program reports as 耗时) is what the line, the pseudo-terminal and the
// simulator cost by themselves; the program's figure over it is our own cost.
//
// usage: reference_sender --port P --image FILE [--baud N] [--id T --hw T --sw T]
//                         [--connect-timeout S]
// Prints "reference transfer S s, N frames" on success; exit 1 on any fault.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "link/frame.h"
#include "package/package_key.h"
#include "serial/open_port.h"
#include "sim/machine_protocol.h"
#include "upgrade/data_frame.h"

namespace {

using namespace veltrin;
using Clock = std::chrono::steady_clock;

// The program's own read and write time-outs: 20 ms a byte, 60 ms for a
// frame header, 2 s for the loader's questions; a data frame's reply gets
// the engine's 4 s window.
constexpr int32_t kMsPerByte = 20;
constexpr int32_t kHeaderMs = 60;
constexpr int32_t kLoaderQuestionMs = 2000;
constexpr int32_t kReplyMs = 4000;
constexpr size_t kCodeLength = sizeof(kCompanyCode) - 1;

struct Settings {
  std::string port;
  std::string imagePath;
  uint32_t baud = 115200;
  std::string programNumber = "BENCH";
  std::string hardwareVersion = "HW";
  std::string softwareVersion = "2.0";
  int connectTimeoutS = 30;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "reference_sender: %s\n", what.c_str());
  std::exit(1);
}

class Line {
 public:
  explicit Line(serial::Backend& port) : port_(port) {}
  void send(const Bytes& bytes) {
    const auto count = static_cast<int32_t>(bytes.size());
    if (port_.write(bytes.data(), count, count * kMsPerByte) != kBridgeOk) fail("write failed");
  }
  Bytes receive(size_t count, int32_t timeoutMs) {
    Bytes bytes(count);
    int32_t received = 0;
    port_.read(bytes.data(), static_cast<int32_t>(count), timeoutMs, received);
    bytes.resize(static_cast<size_t>(received > 0 ? received : 0));
    return bytes;
  }

 private:
  serial::Backend& port_;
};

// 0x7F until the machine answers with the code, then the code itself.
void handshake(Line& line, const Settings& settings) {
  const Bytes code(kCompanyCode, kCompanyCode + kCodeLength);
  const auto deadline = Clock::now() + std::chrono::seconds(settings.connectTimeoutS);
  while (true) {
    if (Clock::now() > deadline) fail("no answer to the handshake");
    line.send({sim::kProbe});
    if (line.receive(kCodeLength, kCodeLength * kMsPerByte) == code) break;
  }
  line.send(code);
  if (line.receive(kCodeLength, kCodeLength * kMsPerByte) != code) fail("the code was not answered");
}

std::string askIdentity(Line& line, uint8_t request) {
  line.send({request});
  Bytes frame = line.receive(3, kHeaderMs);
  if (frame.size() < 3) fail("no identity reply");
  const size_t body = frame[2] + 2u;
  const Bytes rest = line.receive(body, static_cast<int32_t>(body) * kMsPerByte);
  frame.insert(frame.end(), rest.begin(), rest.end());
  const auto payload = acceptFrame(frame);
  if (!payload) fail("a bad identity reply");
  return std::string(payload->begin(), payload->end());
}

// Answers the loader's questions until it sends 'C'.
void awaitStartSignal(Line& line, const Settings& settings) {
  line.send({sim::kStartRequest});
  while (true) {
    const Bytes asked = line.receive(1, kLoaderQuestionMs);
    if (asked.empty()) fail("the loader never sent its start signal");
    switch (asked[0]) {
      case sim::kStartSignal: return;
      case 'M': line.send(buildFrame(toBytes(settings.programNumber))); break;
      case 'P': line.send(buildFrame(toBytes(settings.hardwareVersion))); break;
      case 'F': line.send(buildFrame(toBytes(settings.softwareVersion))); break;
      default: break;
    }
  }
}

void transfer(Line& line, const Bytes& image) {
  const size_t blocks = dataBlockCount(image.size());
  uint8_t blockNumber = 0;
  for (size_t block = 0; block < blocks; ++block) {
    line.send(buildDataFrame(image, block, ++blockNumber));
    const Bytes reply = line.receive(1, kReplyMs);
    if (reply.empty()) fail("no reply to block " + std::to_string(block + 1));
    if (reply[0] != sim::kAck) fail("block " + std::to_string(block + 1) + " not acknowledged");
  }
  line.send(Bytes(std::begin(sim::kEndMarker), std::end(sim::kEndMarker)));
}

Settings parse(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) fail("usage: --port P --image FILE [--baud N] [--id T --hw T --sw T] [--connect-timeout S]");
    const std::string value = argv[++i];
    if (option == "--port") settings.port = value;
    else if (option == "--image") settings.imagePath = value;
    else if (option == "--baud") settings.baud = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    else if (option == "--id") settings.programNumber = value;
    else if (option == "--hw") settings.hardwareVersion = value;
    else if (option == "--sw") settings.softwareVersion = value;
    else if (option == "--connect-timeout") settings.connectTimeoutS = std::atoi(value.c_str());
    else fail("unknown option " + option);
  }
  if (settings.port.empty() || settings.imagePath.empty() || settings.baud == 0) fail("--port and --image are needed");
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = parse(argc, argv);
  std::ifstream file(settings.imagePath, std::ios::binary);
  const Bytes image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (image.empty()) fail("cannot read the image " + settings.imagePath);

  const serial::OpenResult opened = serial::openPort(settings.port, settings.baud);
  if (opened.code != kBridgeOk) fail("cannot open " + settings.port + ": " + opened.detail);
  Line line(*opened.backend);
  opened.backend->clear();

  handshake(line, settings);
  for (const uint8_t request : {'M', 'P', 'F'}) askIdentity(line, request);
  awaitStartSignal(line, settings);
  const auto started = Clock::now();
  transfer(line, image);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf("reference transfer %.3f s, %llu frames\n", seconds,
              static_cast<unsigned long long>(dataBlockCount(image.size())));
  return 0;
}
