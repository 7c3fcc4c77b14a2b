module example.com/svc

go 1.22

require (
	github.com/lib/pq v1.10.9 // indirect
	golang.org/x/text v0.14.0
)
require github.com/stretchr/testify v1.9.0
