// A scripted stand-in for the file system calls of the file module: one firmware file held
// in a string, with the failures the tests need at chosen points.
#pragma once

#include <string>

namespace fakefs {

struct Fs {
  std::string content;               // the firmware file
  std::string content_after_rewind;  // when set, what the second pass reads
  bool mount_fails = false;
  bool open_fails = false;
  int error_at_gets = -1;            // this f_gets call (counted from 0) sets the error flag
  int null_at_gets = -1;             // this f_gets call answers nothing without an error (card gone)
  bool lseek_fails = false;
  int gets_calls = 0;
  int opens = 0;
  int closes = 0;
  int lseeks = 0;
  std::string opened_path;
};

Fs &fs();
void Reset();

}  // namespace fakefs
