#include "platform/process.h"
#include "qvdecode.h"

int main(int argc, char** argv) {
    const platform::program_arguments arguments = platform::arguments_of(argc, argv);
    return qvdecode_main(arguments.count, arguments.values);
}
