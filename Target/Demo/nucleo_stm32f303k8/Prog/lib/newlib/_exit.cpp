/* Termination hook of the run-time library: the program has nowhere to return to. */
extern "C" [[noreturn]] void _exit(int status)
{
  (void)status;
  for (;;) {
  }
}
