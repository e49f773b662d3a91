-- GET /knifes/<user id> with the identity token.
local token = os.getenv("VORAK_TOKEN")
local user = os.getenv("VORAK_USER")
wrk.method = "GET"
wrk.path = "/knifes/" .. user
wrk.headers["Authorization"] = token

local failures = 0
function response(status, headers, body)
    if status ~= 200 then failures = failures + 1 end
end

function done(summary, latency, requests)
    io.write(string.format("non-200 answers: %d\n", summary.errors.status))
end
