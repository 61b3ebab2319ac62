// Board hooks that only record, for the state machine tests.
#include "boot.h"
#include "fake_port.h"
#include "hook_state.h"

using filetest::hooks;

kvr_bool FileIsFirmwareUpdateRequestedHook(void) { return hooks().request ? KVR_TRUE : KVR_FALSE; }
const kvr_char *FileGetFirmwareFilenameHook(void) { return hooks().filename; }
void FileFirmwareUpdateStartedHook(void)
{
  // The hooks write into the fake port's call list and not one of their own, so that tests can
  // check their order against NvmErase, NvmWrite and the other port calls.
  fake::port().calls.emplace_back("FileFirmwareUpdateStartedHook");
  ++hooks().started;
}
void FileFirmwareUpdateCompletedHook(void)
{
  fake::port().calls.emplace_back("FileFirmwareUpdateCompletedHook");
  ++hooks().completed;
}
void FileFirmwareUpdateErrorHook(kvr_int8u error_code)
{
  fake::port().calls.emplace_back("FileFirmwareUpdateErrorHook");
  hooks().errors.push_back(error_code);
  // Sampled here because later the state no longer tells whether idle came before or after this
  // call.
  hooks().idle_in_error_hook = (FileIsIdle() == KVR_TRUE);
}
void FileFirmwareUpdateLogHook(kvr_char *info_string)
{
  hooks().log.emplace_back(info_string);
  if (hooks().on_log) hooks().on_log(info_string);
}
