# The tools of the translations: xgettext makes the template from the sources, msgfmt the
# catalogues from po/, and the keywords say how the program marks its texts (tr, trc with a
# context, trn with a plural, N_ in a table).
find_program(PELLANI_XGETTEXT xgettext)
find_program(PELLANI_MSGFMT msgfmt)
set(PELLANI_TEXT_KEYWORDS --keyword= --keyword=tr --keyword=trc:1c,2 --keyword=trn:1,2
    --keyword=N_)
# The desktop's own texts of the program, translated through the same catalogues.
set(PELLANI_DESKTOP_TEXTS dist/${PELLANI_APP_ID}.desktop dist/${PELLANI_APP_ID}.metainfo.xml)
