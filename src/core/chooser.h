#pragma once
// The security chooser "f_scegli2" is kept between uses: created once, hidden on Ok and
// Annulla, so it keeps its tree. Whatever changes the securities drops it here, so that its
// next use shows them afresh.

void DiscardSecurityChooser();
