#pragma once
// UTF-8 text in fixed buffers: a copy cut to its buffer may end in half a character, which
// would show as a box; the cut copy is mended here, below every module that keeps text.

void text_drop_partial(char* text); // drops a character cut short at the end, after a cut copy
