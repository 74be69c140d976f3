#include "sdf_test_support.h"
