#pragma once
// Module qvcode: the coder's main and its coding pass, told once for every
// method through the method record.
#include "codec/methods.h"
#include "codec/password.h"
#include "run/block_loop.h"
#include "run/pass_files.h"

// The whole program: draws the screen, checks the command line, runs the pass
// of the method the option names and returns the exit status (1 on any
// failure, else the method's own).
int qvcode_main(int argc, char** argv);

// The coding pass of every method (Crypt, Cipher, Code): source opened, destination created or
// emptied, the 86-byte header written in full, then the data block by block. A failure comes back
// as its message; the destination keeps what was written before it.
qvrun::failure qvcode_pass(const codec::method_record& method, const char* source_filename,
                           const char* dest_filename, const codec::password_key& password);
