#include "lucetra/lucetra.hpp"
