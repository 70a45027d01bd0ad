/* a note
   of two lines */ #include "engine/high/high.h"
