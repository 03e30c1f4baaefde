// Boost.JSON's compiled part, for builds without the library (the Windows cross-build).
#include <boost/json/src.hpp>
