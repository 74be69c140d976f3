// mirano: the console program. Everything happens in run_engine.
#include "engine.h"

int main(int argc, char** argv)
{
    return run_engine(argc, argv);
}
