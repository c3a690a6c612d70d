# One page of the manual: Markdown (IN) to a whole HTML page (OUT) with cmark (CMARK). Links to
# other pages ("crosstab.md") become links to their HTML ("crosstab.html"); the first heading is
# the page's title.
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not convert ${IN}")
endif()
string(REGEX REPLACE "href=\"([^\":]+)\\.md\"" "href=\"\\1.html\"" body "${body}")
file(STRINGS ${IN} heading LIMIT_COUNT 1 REGEX "^# ")
string(REGEX REPLACE "^# " "" title "${heading}")
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Kelvanor - ${title}</title>
<style>
body { font-family: sans-serif; max-width: 52em; margin: 1em auto; line-height: 1.4; }
code, pre { font-family: monospace; }
pre { background: #f4f4f4; padding: 0.5em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 2px 6px; vertical-align: top; }
th { background: #e8e8e8; }
</style>
</head>
<body>
${body}</body>
</html>
")
