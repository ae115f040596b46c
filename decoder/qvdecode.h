#pragma once
// Module qvdecode: the decoder's main, its title and usage lines, and the
// header record the pass reads into.
#include "codec/header.h"

// The whole program: draws the screen, checks the command line, runs the
// decoding pass of the method the option names and returns the exit status
// (1 on any failure, else the method's own).
int qvdecode_main(int argc, char** argv);

// The title "Obrenvaldiske's File Decoder V 1.2a", centred on row 4.
void title();

// The header of the coded file, as the pass read it.
extern codec::qvc_fileheader header;
