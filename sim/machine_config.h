#pragma once
// How the simulated machine is set up: identity texts, pacing and faults.
// The same "key=value" settings drive machine-sim's command line and the
// bridge library's settings file.
//
// Settings (applySetting). Texts take \xHH escapes for any byte (GBK text,
// a zero byte); numbers are decimal (a leading zero is still decimal) or
// 0x-hex; "attempts" of -1 mean "always".
//   programNumber, hardwareVersion, softwareVersion   identity texts (GBK)
//   companyCode=QMRX                 the code it expects and answers with
//   baudRate=38400                   initial serial speed (the bridge's mode block changes it)
//   flashWriteDelayUs=N              delay before each data-frame reply
//   silent=1                         switched off: answers nothing at all
//   handshakeFault=none|silent|wrongCode|lowerCase
//   handshakeFaultOn=probe|code|both   which request it spoils: 0x7F, the code, or both
//   handshakeFaultAttempts=N         how many answers it spoils (-1: all)
//   wrongCode=TEXT                   the answer of the wrongCode fault
//   identityFault=none|silent|garbledChecksum|lowHighChecksum|firstByte02|zeroInPayload
//   identityFaultOn=M|P|F|all        which identity request it spoils
//   identityFaultAttempts=N          how many replies it spoils (-1: all)
//   unplugOn=none|M|P|F|block|byte   the cable is pulled when this arrives...
//   unplugAt=N                       ...for the Nth time (M, P, F), at data block N (1-based),
//                                    or as the Nth byte since power-on arrives (that byte is lost)
//   replugAfterMs=N                  cable back after N ms (0: stays pulled)
//   plugInAtMs=N                     cable first plugged in at N ms after start
//   openFailureCode=0xE0000012       what opening the bridge returns...
//   openFailures=N                   ...for the first N opens while plugged in
//   blockFault=KIND                  what goes wrong with a data frame...
//   blockFaultAt=K                   ...for data block K (1-based, counted by flash position)
//   blockFaultAttempts=N             ...for the first N frames that carry block K (-1: all)
//     KIND: none, and
//       nak             frame refused: not flashed, answered NAK
//       noReply         frame not flashed, nothing answered
//       cancel | eot    frame not flashed, answered CAN (0x18) | EOT (0x04)
//       lostFrame       the frame never reaches the loader: not seen, not answered
//       lostReply       frame flashed, its reply lost on the way back
//       lateReply       frame flashed, its reply sent lateReplyMs late
//       garbledReply    frame flashed, its reply byte garbled on the way back
//       duplicateReply  frame flashed, its reply sent twice back to back
//   lateReplyMs=N                    how late a lateReply comes (default 1500)
//   faultSeed=N                      random data-frame faults: seed of their generator...
//   faultRate=P                      ...chance per data frame, per mille (0: none)...
//   faultKinds=KIND,KIND...          ...drawn from these kinds (default: lostFrame,
//                                    lostReply,lateReply,garbledReply,duplicateReply,nak)
//   strayBytes=TEXT                  bytes the machine sends as soon as it is powered or
//                                    plugged back in, before any request (a late reply
//                                    left over from earlier)
//   loader=ignoresNumbers|dropsRepeats  ignoresNumbers (default): every valid frame (SOH,
//                                    complement, checksum) is the next block whatever its
//                                    number; dropsRepeats: a valid frame numbered like the
//                                    last one taken is answered ACK and dropped
//   noStartSignal=1                  the loader never sends 'C' (it still takes data frames)
// The USB adapter between the machine and the program (sim/usb_adapter.h):
//   LatencyTimerMs=L                 bytes from the machine wait for the next tick of a
//                                    free-running L ms timer, or go at once as a full
//                                    62-byte packet (0: handed over as they arrive)
//   DoubledReplyAtBlock=K            the first byte after data frame K comes twice...
//   DoubledReplyMs=D                 ...the copy D ms after it (default 5)
//   GlitchAtBlock=K                  a stray byte appears on the line after data frame K...
//   GlitchAfterUs=N                  ...N us after the machine took the frame (default 0)
//   GlitchAtMs=T                     a stray byte appears T ms after power-on
//   GlitchByte=0x06                  the stray byte (default ACK)
//   HeldReplyAtBlock=K               the first byte after data frame K is held back...
//   HeldReplyMs=H                    ...H ms in the adapter (default 40); bytes behind it wait too
#include <cstdint>
#include <string>
#include <vector>

#include "package/package_key.h"

namespace veltrin::sim {

enum class HandshakeFault : uint8_t { None, Silent, WrongCode, LowerCaseCode };
enum class HandshakeTarget : uint8_t { Probe, Code, Both };
enum class IdentityFault : uint8_t {
  None,
  Silent,
  GarbledChecksum,
  LowHighChecksum,
  FirstByte02,
  ZeroInPayload,  // the text, a zero byte, then bytes that must not be shown
};
enum class UnplugStep : uint8_t { None, ProgramNumberRequest, HardwareRequest, SoftwareRequest, DataBlock, Byte };
enum class BlockFault : uint8_t {
  None,
  Nak,
  NoReply,
  Cancel,
  Eot,
  LostFrame,
  LostReply,
  LateReply,
  GarbledReply,
  DuplicateReply,
};
enum class LoaderKind : uint8_t { IgnoresNumbers, DropsRepeats };

// One data-frame fault: `kind` for the first `attempts` frames that carry
// flash block `at` (1-based; kAlways: every such frame).
struct BlockFaultRule {
  BlockFault kind = BlockFault::None;
  int32_t at = 1;
  int32_t attempts = 1;
};

inline constexpr int32_t kAlways = -1;

struct MachineFaults {
  bool silent = false;

  HandshakeFault handshake = HandshakeFault::None;
  HandshakeTarget handshakeOn = HandshakeTarget::Both;
  int32_t handshakeAttempts = kAlways;
  std::string wrongCode = "QMRY";

  IdentityFault identity = IdentityFault::None;
  char identityOn = 0;  // 'M', 'P', 'F', or 0 for all three
  int32_t identityAttempts = kAlways;

  UnplugStep unplugOn = UnplugStep::None;
  int32_t unplugAt = 1;
  uint32_t replugAfterMs = 0;  // zero: the cable stays pulled
  uint32_t plugInAtMs = 0;

  uint32_t openFailureCode = 0;
  int32_t openFailures = 0;

  BlockFault block = BlockFault::None;
  int32_t blockAt = 1;
  int32_t blockAttempts = 1;
  // Further fixed faults, checked after the one above (set by programs, not by a key).
  std::vector<BlockFaultRule> moreBlockFaults;
  uint32_t lateReplyMs = 1500;

  uint64_t faultSeed = 0;
  uint32_t faultRatePerMille = 0;
  std::vector<BlockFault> faultKinds = {BlockFault::LostFrame,    BlockFault::LostReply,
                                        BlockFault::LateReply,    BlockFault::GarbledReply,
                                        BlockFault::DuplicateReply, BlockFault::Nak};

  std::string strayBytes;

  bool noStartSignal = false;
};

// Blocks count the data frames the machine took, from 1; 0 switches a fault off.
struct AdapterConfig {
  uint32_t latencyTimerMs = 0;
  int32_t doubledReplyAtBlock = 0;
  uint32_t doubledReplyMs = 5;
  int32_t glitchAtBlock = 0;
  uint32_t glitchAfterUs = 0;
  uint32_t glitchAtMs = 0;
  uint8_t glitchByte = 0x06;
  int32_t heldReplyAtBlock = 0;
  uint32_t heldReplyMs = 40;
};

struct MachineConfig {
  std::string programNumber;    // GBK
  std::string hardwareVersion;  // GBK
  std::string softwareVersion;  // GBK
  std::string companyCode = kCompanyCode;
  uint32_t baudRate = 38400;
  uint32_t flashWriteDelayUs = 0;  // per data block, before the reply
  LoaderKind loader = LoaderKind::IgnoresNumbers;
  MachineFaults faults;
  AdapterConfig adapter;
};

// The name of a data-frame fault as the settings spell it ("none", "lostReply", ...).
const char* blockFaultName(BlockFault fault);

// Applies one setting; false (and `error` set) for an unknown key or a bad value.
bool applySetting(MachineConfig& config, const std::string& key, const std::string& value,
                  std::string& error);

}  // namespace veltrin::sim
