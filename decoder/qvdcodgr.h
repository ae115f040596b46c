#pragma once
// Module qvdcodgr: the decoding pass, told once for every method through the
// method record.
#include "codec/header.h"
#include "codec/methods.h"
#include "codec/password.h"
#include "run/block_loop.h"
#include "run/pass_files.h"

// The decoding pass: the coded file is opened and its header read and checked
// (password checksum, marker, version, method letter) before the destination
// is touched, so a wrong password or a file that is not coded leaves an
// existing destination as it was. Then the destination is created or emptied
// and the data decoded block by block. A failure comes back as its message.
qvrun::failure qvdecode_pass(const codec::method_record& method, const char* source_filename,
                             const char* dest_filename, const codec::password_key& password,
                             codec::qvc_fileheader& header);
